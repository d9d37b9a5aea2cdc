// The asset-archive key texts: frozen defaults and their override from the key-settings file.
#include "archive/archive_keys.h"

#include <cstdio>
#include <cstring>

#include "kit/files.h"

namespace {

// Frozen: every archive made for the game is scrambled with these; changing them makes every archive
// made before unreadable.
constexpr const char* kAssetKeyDefault = "KirimisakiSigBox";
constexpr const char* kReaderKeyDefault = "VdArcKey";
// The asserts pin the key lengths the header promises: 16 characters for the asset key and 8 for
// the reader's default.
static_assert(sizeof("KirimisakiSigBox") - 1 == 16);
static_assert(sizeof("VdArcKey") - 1 == 8);

// Each buffer holds up to 63 characters plus the terminator, which is the longest value
// validKeyText accepts.
char assetKey[64];
char readerKey[64];
// ensureDefaults copies the defaults only while this is 0; resetArchiveKeySettings clears it so
// the defaults are copied again.
int loaded = 0;

void ensureDefaults() {
    if (loaded) return;
    std::snprintf(assetKey, sizeof assetKey, "%s", kAssetKeyDefault);
    std::snprintf(readerKey, sizeof readerKey, "%s", kReaderKeyDefault);
    loaded = 1;
}

// Accepts 1 to 63 bytes, each from 0x21 to 0x7E, so a value holding a space, a tab or any byte
// outside printable ASCII is refused whole.
int validKeyText(const char* text, size_t length) {
    if (length < 1 || length > 63) return 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < 0x21 || text[i] > 0x7E) return 0;
    }
    return 1;
}

}  // namespace

const char* assetArchiveKeyString() {
    ensureDefaults();
    return assetKey;
}

const char* defaultArchiveKeyString() {
    ensureDefaults();
    return readerKey;
}

void resetArchiveKeySettings() {
    loaded = 0;
    ensureDefaults();
}

int loadArchiveKeySettings(const char* path) {
    // Each load starts again from the defaults, so a key the file does not name returns to its
    // default instead of keeping an earlier override.
    resetArchiveKeySettings();
    FILE* f = path ? openFile(path, "rb") : nullptr;
    if (!f) return -1;
    int result = 0;
    char line[256];
    // A line longer than 255 characters arrives in pieces, and each later piece is parsed as a
    // line of its own.
    while (std::fgets(line, sizeof line, f)) {
        size_t length = std::strlen(line);
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
        if (length == 0 || line[0] == '#' || line[0] == ';') continue;
        // The name is everything before the first '=', untrimmed: "archiveKey = X" has the name
        // "archiveKey " and is refused.
        const char* equals = std::strchr(line, '=');
        if (!equals) {
            result = -2;
            continue;
        }
        size_t nameLength = (size_t)(equals - line);
        const char* value = equals + 1;
        size_t valueLength = std::strlen(value);
        char* target = nullptr;
        // The length test comes first, so a longer name that only starts with "archiveKey" does
        // not match.
        if (nameLength == 10 && std::strncmp(line, "archiveKey", 10) == 0) target = assetKey;
        else if (nameLength == 17 && std::strncmp(line, "archiveDefaultKey", 17) == 0) target = readerKey;
        // A refused line leaves both keys as they were; later lines are still read, and the -2
        // stays the result.
        if (!target || !validKeyText(value, valueLength)) {
            result = -2;
            continue;
        }
        std::memcpy(target, value, valueLength);
        target[valueLength] = '\0';
    }
    std::fclose(f);
    return result;
}
