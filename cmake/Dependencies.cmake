# Third-party code: compiled from the sources that scripts/setup.sh unpacks into .deps,
# never copied into the repository.
set(TARNWICK_DEPS ${CMAKE_SOURCE_DIR}/.deps)
if(NOT EXISTS ${TARNWICK_DEPS}/lua5.1/src/lua.h OR NOT EXISTS ${TARNWICK_DEPS}/tinyxml/tinyxml.h)
    message(FATAL_ERROR "Dependency sources are missing: run scripts/setup.sh (make does it for you).")
endif()

# Lua lives in lua51.dll so that the program and any interpreter that loads its exported
# library share one copy of the Lua core.
set(LUA_SRC ${TARNWICK_DEPS}/lua5.1/src)
file(GLOB LUA_SOURCES ${LUA_SRC}/l*.c)
list(REMOVE_ITEM LUA_SOURCES ${LUA_SRC}/lua.c ${LUA_SRC}/luac.c)
add_library(lua51 SHARED ${LUA_SOURCES})
set_target_properties(lua51 PROPERTIES PREFIX "" OUTPUT_NAME lua51 C_STANDARD 99)
target_compile_definitions(lua51 PRIVATE LUA_BUILD_AS_DLL)
target_compile_options(lua51 PRIVATE -w)
target_include_directories(lua51 SYSTEM INTERFACE ${LUA_SRC})
target_compile_definitions(lua51 INTERFACE LUA_BUILD_AS_DLL)

add_library(tinyxml STATIC
    ${TARNWICK_DEPS}/tinyxml/tinyxml.cpp
    ${TARNWICK_DEPS}/tinyxml/tinyxmlerror.cpp
    ${TARNWICK_DEPS}/tinyxml/tinyxmlparser.cpp
    ${TARNWICK_DEPS}/tinyxml/tinystr.cpp)
target_compile_definitions(tinyxml PUBLIC TIXML_USE_STL)
target_compile_options(tinyxml PRIVATE -w)
target_include_directories(tinyxml SYSTEM PUBLIC ${TARNWICK_DEPS}/tinyxml)

find_package(ZLIB REQUIRED)

if(TARNWICK_TESTS)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(t gtest gtest_main gmock)
        target_compile_options(${t} PRIVATE -w)
    endforeach()
endif()
