# SPDX-License-Identifier: MIT
# Makes the Windows download from a build: what it installs, stripped, zipped
# with the entries in name order, without owners or extra time fields, and,
# when SOURCE_DATE_EPOCH is set, every file of that time (as UTC), so that
# two builds of one commit give the same bytes.
# Usage: cmake -DBUILD_DIR=dir -DZIP_PROGRAM=zip -DOUTPUT=file.zip -P windows-zip.cmake
set(stage ${BUILD_DIR}/windows-zip)
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage} --strip
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE files RELATIVE ${stage} LIST_DIRECTORIES false ${stage}/*)
list(SORT files)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  foreach(file IN LISTS files)
    execute_process(COMMAND touch -d @$ENV{SOURCE_DATE_EPOCH} ${file} WORKING_DIRECTORY ${stage}
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
file(REMOVE ${OUTPUT})
# -X: no owner or extra time fields; -D: no folder entries.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP_PROGRAM} -X -D -q ${OUTPUT} ${files}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
