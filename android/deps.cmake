# Android: the libraries the engine finds installed on the desktop, built here from their sources
# (WF_ANDROID_DEPS, laid out as docs/android.md says), with the same target names, so the engine's and
# the game's CMakeLists build unchanged.
set(WF_ANDROID_DEPS "" CACHE PATH "Folder with the libraries' sources (docs/android.md)")
set(D ${WF_ANDROID_DEPS})
foreach(dir SDL2 SDL2_mixer SDL2_ttf json spdlog CLI11 glm physfs bullet3 recastnavigation stb tinygltf)
    if(NOT EXISTS ${D}/${dir})
        message(FATAL_ERROR "WF_ANDROID_DEPS: no ${D}/${dir} (see docs/android.md)")
    endif()
endforeach()

# SDL and its mixer and text libraries, shared (SDL's Java glue loads them by name).
add_subdirectory(${D}/SDL2 deps/SDL2)
set(SDL2MIXER_VENDORED ON CACHE BOOL "" FORCE)
foreach(codec OPUS MOD MIDI FLAC MP3 WAVPACK)  # the engine decodes its own WAV clips
    set(SDL2MIXER_${codec} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${D}/SDL2_mixer deps/SDL2_mixer)
set(SDL2TTF_VENDORED ON CACHE BOOL "" FORCE)
add_subdirectory(${D}/SDL2_ttf deps/SDL2_ttf)

set(JSON_BuildTests OFF CACHE BOOL "" FORCE)
add_subdirectory(${D}/json deps/json)
set(SPDLOG_BUILD_EXAMPLE OFF CACHE BOOL "" FORCE)
add_subdirectory(${D}/spdlog deps/spdlog)
set(CLI11_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(CLI11_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
add_subdirectory(${D}/CLI11 deps/CLI11)
add_subdirectory(${D}/glm deps/glm)

set(PHYSFS_BUILD_SHARED OFF CACHE BOOL "" FORCE)
set(PHYSFS_BUILD_TEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${D}/physfs deps/physfs)
add_library(PkgConfig::PHYSFS INTERFACE IMPORTED)
target_link_libraries(PkgConfig::PHYSFS INTERFACE physfs-static)
target_include_directories(PkgConfig::PHYSFS INTERFACE ${D}/physfs/src)

foreach(opt BUILD_BULLET2_DEMOS BUILD_CPU_DEMOS BUILD_OPENGL3_DEMOS BUILD_EXTRAS BUILD_UNIT_TESTS
            BUILD_PYBULLET BUILD_ENET BUILD_CLSOCKET INSTALL_LIBS)
    set(${opt} OFF CACHE BOOL "" FORCE)
endforeach()
set(USE_DOUBLE_PRECISION OFF CACHE BOOL "" FORCE)
add_subdirectory(${D}/bullet3 deps/bullet3)
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_link_libraries(PkgConfig::BULLET INTERFACE BulletDynamics BulletCollision LinearMath)
target_include_directories(PkgConfig::BULLET INTERFACE ${D}/bullet3/src)

foreach(opt RECASTNAVIGATION_DEMO RECASTNAVIGATION_TESTS RECASTNAVIGATION_EXAMPLES)
    set(${opt} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${D}/recastnavigation deps/recastnavigation)
set(RECAST_INCLUDE_DIR ${D}/recastnavigation/Recast/Include CACHE PATH "" FORCE)
set(RECAST_LIB Recast CACHE STRING "" FORCE)
set(DETOUR_LIB Detour CACHE STRING "" FORCE)
set(DETOUR_CROWD_LIB DetourCrowd CACHE STRING "" FORCE)

set(TINYGLTF_BUILD_LOADER_EXAMPLE OFF CACHE BOOL "" FORCE)
set(TINYGLTF_INSTALL OFF CACHE BOOL "" FORCE)
add_subdirectory(${D}/tinygltf deps/tinygltf)
add_library(TinyGLTF::TinyGLTF ALIAS tinygltf)

add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB INTERFACE ${D}/stb)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_include_directories(PkgConfig::EPOXY INTERFACE ${CMAKE_CURRENT_LIST_DIR}/shim)
target_link_libraries(PkgConfig::EPOXY INTERFACE GLESv3 EGL)

# find_package(X CONFIG) finds these stubs: the targets above already exist.
set(stubs ${CMAKE_BINARY_DIR}/android-config)
foreach(pkg SDL2 SDL2_mixer SDL2_ttf nlohmann_json spdlog CLI11 glm TinyGLTF)
    file(WRITE ${stubs}/${pkg}/${pkg}Config.cmake "# made by android/deps.cmake: the target is built from source\n")
    set(${pkg}_DIR ${stubs}/${pkg} CACHE PATH "" FORCE)
endforeach()
# pkg_check_modules finds the PkgConfig:: targets above instead of asking pkg-config.
macro(pkg_check_modules prefix)
    if(TARGET PkgConfig::${prefix})
        set(${prefix}_FOUND TRUE)
    else()
        _pkg_check_modules(${prefix} ${ARGN})
    endif()
endmacro()
