cmake_minimum_required(VERSION 3.25)
# Fails when a source of engine/, game/ or app/ opens a file by path other than through the asset layer.
# Writable files are the exceptions, each listed with the reason: they live in the platform's folders.
set(allowed
    engine/src/assets/assets.cpp     # the asset layer itself: folders and packs
    engine/src/assets/pack.cpp       # writes a pack
    engine/src/prefs/prefs.cpp       # the preferences file (writable)
    engine/src/runtime/data_folder.cpp  # puts the shipped data files into the data folder (writable)
    engine/src/core/log.cpp          # the trace file (writable)
    game/story/trytext.h             # "text.txt" of the application's data folder (writable)
    game/story/trytext.cpp
    engine/src/scene_io/scene_format.cpp  # `wardfive fmt` lists the source files it rewrites in place
    app/main.cpp)                         # `wardfive fmt` reads and rewrites source files in place
set(pattern "std::ifstream|std::fstream|fopen\\(|TTF_OpenFont\\(|IMG_Load|Mix_Load|stbi_load\\(|SDL_RWFromFile|SDL_LoadFile|directory_iterator|is_regular_file|filesystem::exists|fs::exists")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/game/*.cpp ${SOURCE_DIR}/game/*.h
     ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h)
set(bad "")
foreach(f ${sources})
    if(f IN_LIST allowed)
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "${pattern}")
    foreach(l ${lines})
        string(STRIP "${l}" l)
        string(APPEND bad "\n  ${f}: ${l}")
    endforeach()
endforeach()
list(LENGTH sources n)
if(n LESS 50)
    message(FATAL_ERROR "only ${n} sources found under ${SOURCE_DIR}: wrong folder?")
endif()
if(bad)
    message(FATAL_ERROR "files opened by path outside the asset layer:${bad}")
endif()
message(STATUS "${n} sources read shipped files through the asset layer only")
