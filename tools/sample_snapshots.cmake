# The sample station's start-time snapshots, run by the build with cmake -P:
#   the era-named data-generation tool run headless on the station's sources writes user\Vd2023UserU0..U6,
#   VdSnapshotConvert turns them into the editions' Vd202{3,4,5}eX0..X6.
# Both run in a staging folder of their own; the play folder gets the snapshots only when every one of
# them was written, each file moved in whole, so a failed or interrupted run leaves the play folder as
# it was.
#
# Variables: PLAY (the play folder), STAGE (the staging folder), SOURCES (data/sample), DATAGEN (the
# data-generation program), CONVERT (VdSnapshotConvert).
foreach(v PLAY STAGE SOURCES DATAGEN CONVERT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "sample_snapshots.cmake: ${v} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/user)
# What the tool reads: the initial-settings file, the CSV sources and the user's picture sheets (with
# the user's own vehicle sheet the tool takes the vehicles from it), and the assets it checks at start.
file(COPY ${PLAY}/Vd2023b.bin DESTINATION ${STAGE})
file(GLOB csv ${SOURCES}/*.csv)
file(GLOB sheets ${PLAY}/user/*.png)
file(COPY ${csv} ${sheets} DESTINATION ${STAGE}/user)
file(CREATE_LINK ${PLAY}/Vd2023a ${STAGE}/Vd2023a SYMBOLIC)
# The program takes its era and run prefix from its file name.
file(CREATE_LINK ${DATAGEN} ${STAGE}/Vd2023vDataGen SYMBOLIC)

# Headless: no window, no console pause, nothing read from a terminal.
execute_process(COMMAND ${CMAKE_COMMAND} -E env VD_KIT=null ./Vd2023vDataGen
  WORKING_DIRECTORY ${STAGE} INPUT_FILE /dev/null OUTPUT_FILE ${STAGE}/datagen.out ERROR_FILE ${STAGE}/datagen.out
  RESULT_VARIABLE rc TIMEOUT 600)
set(snapshots)
foreach(k RANGE 0 6)
  list(APPEND snapshots user/Vd2023UserU${k}.bin)
endforeach()
foreach(f ${snapshots})
  if(NOT rc EQUAL 0 OR NOT EXISTS ${STAGE}/${f})
    message(FATAL_ERROR "The data-generation tool did not write ${f} (result ${rc}); see ${STAGE}/datagen.out "
            "and ${STAGE}/Vd2023Userx.log")
  endif()
endforeach()

execute_process(COMMAND ${CONVERT} WORKING_DIRECTORY ${STAGE} INPUT_FILE /dev/null
  OUTPUT_FILE ${STAGE}/convert.out ERROR_FILE ${STAGE}/convert.out RESULT_VARIABLE rc TIMEOUT 600)
foreach(edition Vd2023 Vd2024 Vd2025)
  foreach(k RANGE 0 6)
    list(APPEND snapshots ${edition}eX${k}.bin)
  endforeach()
endforeach()
foreach(f ${snapshots})
  if(NOT rc EQUAL 0 OR NOT EXISTS ${STAGE}/${f})
    message(FATAL_ERROR "VdSnapshotConvert did not write ${f} (result ${rc}); see ${STAGE}/convert.out")
  endif()
endforeach()

# A rename within one file system replaces each file in whole.
foreach(f ${snapshots})
  file(RENAME ${STAGE}/${f} ${PLAY}/${f})
endforeach()
