// The temporary files that the kit's file layer leaves in the folder "Temp".
#pragma once

// Deletes every file "Temp\\tmp*.tmp" (folders of such a name stay). Reports nothing.
void cleanTempFiles();
