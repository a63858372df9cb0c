# The built faces: make_faces.py writes them into build/fonts/ (with their licence texts) and
# builtinfaces.cpp links them in. They are made again only when the script or an input changes.
set(DEVICEFW_FACES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/make_faces.py)
set(DEVICEFW_FACES_DIR ${CMAKE_BINARY_DIR}/fonts)
set(DEVICEFW_FACE_FILES face1-sans.ttf face2-sans-bold.ttf face3-mono.ttf face4-mini.bdf)
list(TRANSFORM DEVICEFW_FACE_FILES PREPEND ${DEVICEFW_FACES_DIR}/)
execute_process(COMMAND ${DEVICEFW_PYTHON} ${DEVICEFW_FACES_SCRIPT} --inputs
                OUTPUT_VARIABLE DEVICEFW_FACE_INPUTS OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" DEVICEFW_FACE_INPUTS "${DEVICEFW_FACE_INPUTS}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DEVICEFW_FACES_SCRIPT})
add_custom_command(OUTPUT ${DEVICEFW_FACE_FILES}
                   COMMAND ${DEVICEFW_PYTHON} ${DEVICEFW_FACES_SCRIPT} ${DEVICEFW_FACES_DIR}
                   DEPENDS ${DEVICEFW_FACES_SCRIPT} ${DEVICEFW_FACE_INPUTS}
                   COMMENT "Building the four built-in faces" VERBATIM)
add_custom_target(devicefw_faces DEPENDS ${DEVICEFW_FACE_FILES})
add_dependencies(devicefw_ui devicefw_faces)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/builtinfaces.cpp PROPERTIES
                            OBJECT_DEPENDS "${DEVICEFW_FACE_FILES}"
                            COMPILE_DEFINITIONS "DEVICEFW_FACES_DIR=\"${DEVICEFW_FACES_DIR}\"")
