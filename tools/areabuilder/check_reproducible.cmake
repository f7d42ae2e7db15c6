# Builds the area again into WORK and fails when any file differs from the delivered one.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${BUILDER}" "${SOURCE}" --out "${WORK}" --routes "${WORK}/routes.json" --day "${DAY}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the area builder failed (${result})")
endif()
# The train lists of the stations: the same set of files on both sides.
file(GLOB built_lists RELATIVE "${WORK}" "${WORK}/seznam04*.txt")
file(GLOB delivered_lists RELATIVE "${DATA}" "${DATA}/seznam04*.txt")
if(NOT built_lists STREQUAL delivered_lists)
  message(FATAL_ERROR "the train lists built (${built_lists}) differ from data/04 (${delivered_lists})")
endif()
foreach(name topo04.dat SO960_04.DAT mapa_04.bmp GVD_04.DAT HDKV04.TXT ${built_lists})
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/${name}" "${DATA}/${name}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} built again differs from data/04/${name}")
  endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/routes.json" "${ROUTES}"
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "routes.json built again differs from the one in the source tree")
endif()
