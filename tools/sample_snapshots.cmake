# The sample station's start-time snapshots, run by the build with cmake -P:
#   the era-named data-generation tool run headless on the station's sources writes user\Vd2023UserU0..U6
#   at its own minutes (the user-data runtime's start times);
#   VdEditionSnapshots runs the same day in a second staging folder writing U0..U6 at the editions'
#   start times, and VdSnapshotConvert turns those into the editions' Vd202{3,4,5}eX0..X6.
# They run in staging folders of their own; the play folder gets the snapshots only when every one of
# them was written, each file moved in whole, so a failed or interrupted run leaves the play folder as
# it was.
#
# Variables: PLAY (the play folder), STAGE (the staging folder), SOURCES (data/sample), DATAGEN (the
# data-generation program), EDITIONS (VdEditionSnapshots), CONVERT (VdSnapshotConvert), INITWRITER
# (VdInitWriter). The days run on an empty station's initial-settings file, whatever the play folder
# holds; the play folder's initial-settings files then carry the station of the start of the day.
foreach(v PLAY STAGE SOURCES DATAGEN EDITIONS CONVERT INITWRITER)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "sample_snapshots.cmake: ${v} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})

# A staging folder with what the tool reads: the initial-settings file, the CSV sources and the user's
# picture sheets (with the user's own vehicle sheet the tool takes the vehicles from it), the assets it
# checks at start, and the program under the era name it takes its era and run prefix from.
function(stage dir program)
  file(MAKE_DIRECTORY ${dir}/user)
  execute_process(COMMAND ${INITWRITER} ${dir}/Vd2023b.bin RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "VdInitWriter could not write ${dir}/Vd2023b.bin (result ${rc})")
  endif()
  file(GLOB csv ${SOURCES}/*.csv)
  file(GLOB sheets ${PLAY}/user/*.png)
  file(COPY ${csv} ${sheets} DESTINATION ${dir}/user)
  file(CREATE_LINK ${PLAY}/Vd2023a ${dir}/Vd2023a SYMBOLIC)
  file(CREATE_LINK ${program} ${dir}/Vd2023vDataGen SYMBOLIC)
endfunction()

# Runs the day headless (no window, no console pause, nothing read from a terminal) and checks that it
# wrote the snapshots U0..U6.
function(run_day dir)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env VD_KIT=null ./Vd2023vDataGen
    WORKING_DIRECTORY ${dir} INPUT_FILE /dev/null OUTPUT_FILE ${dir}/datagen.out ERROR_FILE ${dir}/datagen.out
    RESULT_VARIABLE rc TIMEOUT 600)
  foreach(k RANGE 0 6)
    if(NOT rc EQUAL 0 OR NOT EXISTS ${dir}/user/Vd2023UserU${k}.bin)
      message(FATAL_ERROR "The day in ${dir} did not write user/Vd2023UserU${k}.bin (result ${rc}); see "
              "${dir}/datagen.out and ${dir}/Vd2023Userx.log")
    endif()
  endforeach()
endfunction()

# The tool's own snapshots, at its own minutes, for the user-data runtime.
stage(${STAGE} ${DATAGEN})
run_day(${STAGE})
# The same day written at the editions' start times, converted into the editions' snapshots.
set(EDITION_STAGE ${STAGE}/editions)
stage(${EDITION_STAGE} ${EDITIONS})
run_day(${EDITION_STAGE})
execute_process(COMMAND ${CONVERT} WORKING_DIRECTORY ${EDITION_STAGE} INPUT_FILE /dev/null
  OUTPUT_FILE ${EDITION_STAGE}/convert.out ERROR_FILE ${EDITION_STAGE}/convert.out RESULT_VARIABLE rc TIMEOUT 600)
set(editions)
foreach(edition Vd2023 Vd2024 Vd2025)
  foreach(k RANGE 0 6)
    list(APPEND editions ${edition}eX${k}.bin)
  endforeach()
endforeach()
foreach(f ${editions})
  if(NOT rc EQUAL 0 OR NOT EXISTS ${EDITION_STAGE}/${f})
    message(FATAL_ERROR "VdSnapshotConvert did not write ${f} (result ${rc}); see ${EDITION_STAGE}/convert.out")
  endif()
endforeach()

# The editions' initial-settings files with the station.
foreach(edition Vd2023 Vd2024 Vd2025)
  execute_process(COMMAND ${INITWRITER} ${EDITION_STAGE}/${edition}b.bin ${EDITION_STAGE}/world.bin RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${EDITION_STAGE}/${edition}b.bin)
    message(FATAL_ERROR "VdInitWriter could not write ${edition}b.bin from the station (result ${rc})")
  endif()
endforeach()

# A rename within one file system replaces each file in whole.
foreach(k RANGE 0 6)
  file(RENAME ${STAGE}/user/Vd2023UserU${k}.bin ${PLAY}/user/Vd2023UserU${k}.bin)
endforeach()
foreach(f ${editions})
  file(RENAME ${EDITION_STAGE}/${f} ${PLAY}/${f})
endforeach()
foreach(edition Vd2023 Vd2024 Vd2025)
  file(RENAME ${EDITION_STAGE}/${edition}b.bin ${PLAY}/${edition}b.bin)
endforeach()
