# Plays Floor4_New's input script headless with the loader's file log on (LD_DEBUG=files) and the
# platform's folders under WORK, and fails when any SDL library was loaded. EMULATOR (a cross build's, such
# as qemu-user) runs the game when it is set.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=files XDG_DATA_HOME=${WORK}/data HOME=${WORK}
            ${EMULATOR} ${WARDFIVE} run --headless --scenes ${SCENES} --scene Floor4_New --input ${SCENES}/Floor4_New.input
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the headless run failed (${rc}):\n${out}\n${err}")
endif()
string(REGEX MATCHALL "file=[^ \t\n]*" loaded "${err}")
if(NOT loaded)
    message(FATAL_ERROR "the loader logged no file it opened (LD_DEBUG=files unsupported?): nothing was checked")
endif()
set(sdl "")
foreach(f IN LISTS loaded)
    if(f MATCHES "SDL2")
        list(APPEND sdl ${f})
    endif()
endforeach()
if(sdl)
    list(REMOVE_DUPLICATES sdl)
    message(FATAL_ERROR "a headless run loaded ${sdl}")
endif()
if(NOT IS_DIRECTORY ${WORK}/data/wardfive)
    message(FATAL_ERROR "the run made no preferences folder at ${WORK}/data/wardfive")
endif()
list(LENGTH loaded n)
message(STATUS "${n} objects loaded, none of them SDL's")
