# The web build's settings (emcmake, Debian's emscripten): the programs become modules that
# the page starts, each run a fresh instance, in build-web/site with the page and the data.
set(ZANTO_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${ZANTO_SITE_DIR})
set(ZANTO_NATIVE_DATA_DIR ${PROJECT_SOURCE_DIR}/build/data
    CACHE PATH "The data files of the native build, which the page loads")

# zanto_web_program(TARGET): TARGET as a module of the page, made by the global function
# zanto_TARGET (keyscan, zanto, ...). Asyncify lets the program's waits return to the
# browser's event loop; the runtime ends with the program, so the page sees its exit code.
function(zanto_web_program target)
  string(REPLACE "-" "_" name ${target})
  target_link_options(${target} PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sMODULARIZE -sEXPORT_NAME=zanto_${name}
    -sENVIRONMENT=web -sEXIT_RUNTIME -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM
    -sEXPORTED_RUNTIME_METHODS=FS -sEXPORTED_FUNCTIONS=_main,_zanto_close)
endfunction()
