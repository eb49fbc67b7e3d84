# Defines Stillmark::FFmpeg, the one target everything that calls FFmpeg links.
#
# With STILLMARK_LEAN_FFMPEG (default) and a lean prefix made by tools/build-lean-ffmpeg.sh, it
# is that static, decoders-only FFmpeg: the programs start without loading Debian's shared
# libavcodec and its hundred dependencies. Otherwise it is Debian's shared FFmpeg. The prefix
# lives in the source tree, outside every build tree, so release and sanitizer builds share it
# and FFmpeg never gets the sanitizer flags.

option(STILLMARK_LEAN_FFMPEG "Link the static FFmpeg from STILLMARK_LEAN_FFMPEG_PREFIX when it is there" ON)
set(STILLMARK_LEAN_FFMPEG_PREFIX ${CMAKE_SOURCE_DIR}/.deps/ffmpeg-lean
    CACHE PATH "Where tools/build-lean-ffmpeg.sh installed the static FFmpeg")

set(_stillmark_av_modules libavfilter libswscale libswresample libavcodec libavutil)
set(_stillmark_lean_stamp ${STILLMARK_LEAN_FFMPEG_PREFIX}/.lean-ffmpeg.stamp)
set(STILLMARK_FFMPEG_IS_LEAN OFF)

if(STILLMARK_LEAN_FFMPEG AND EXISTS ${_stillmark_lean_stamp})
    # pkg-config is asked directly rather than through pkg_check_modules, whose cached answers
    # would outlive a prefix built or removed between two configures.
    set(_pc ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${STILLMARK_LEAN_FFMPEG_PREFIX}/lib/pkgconfig
            PKG_CONFIG_PATH= ${PKG_CONFIG_EXECUTABLE} --static)
    execute_process(COMMAND ${_pc} --libs ${_stillmark_av_modules}
                    OUTPUT_VARIABLE _lean_libs OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _lean_libs_rc ERROR_QUIET)
    execute_process(COMMAND ${_pc} --cflags-only-I ${_stillmark_av_modules}
                    OUTPUT_VARIABLE _lean_cflags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _lean_cflags_rc ERROR_QUIET)
    if(_lean_libs_rc EQUAL 0 AND _lean_cflags_rc EQUAL 0)
        separate_arguments(_lean_libs UNIX_COMMAND "${_lean_libs}")
        separate_arguments(_lean_cflags UNIX_COMMAND "${_lean_cflags}")
        # FFmpeg's own libraries by full path, so no -L order can swap in a shared one; the
        # private flags (-lm, -latomic, -pthread, ...) stay as pkg-config gives them.
        set(_lean_link "")
        set(_lean_missing "")
        foreach(_flag IN LISTS _lean_libs)
            if(_flag MATCHES "^-l(avfilter|swscale|swresample|avcodec|avutil)$")
                set(_archive ${STILLMARK_LEAN_FFMPEG_PREFIX}/lib/lib${CMAKE_MATCH_1}.a)
                if(EXISTS ${_archive})
                    list(APPEND _lean_link ${_archive})
                else()
                    list(APPEND _lean_missing ${_archive})
                endif()
            elseif(NOT _flag MATCHES "^-L")
                list(APPEND _lean_link ${_flag})
            endif()
        endforeach()
        set(_lean_includes "")
        foreach(_flag IN LISTS _lean_cflags)
            string(REGEX REPLACE "^-I" "" _dir "${_flag}")
            list(APPEND _lean_includes ${_dir})
        endforeach()
        if(_lean_missing STREQUAL "")
            set(STILLMARK_FFMPEG_IS_LEAN ON)
        else()
            set(_lean_reason "missing ${_lean_missing}")
        endif()
    else()
        set(_lean_reason "pkg-config could not read its .pc files")
    endif()
elseif(STILLMARK_LEAN_FFMPEG)
    set(_lean_reason "${STILLMARK_LEAN_FFMPEG_PREFIX} is not built (tools/build-lean-ffmpeg.sh)")
else()
    set(_lean_reason "STILLMARK_LEAN_FFMPEG is OFF")
endif()

add_library(stillmark_ffmpeg INTERFACE)
add_library(Stillmark::FFmpeg ALIAS stillmark_ffmpeg)
if(STILLMARK_FFMPEG_IS_LEAN)
    target_include_directories(stillmark_ffmpeg SYSTEM INTERFACE ${_lean_includes})
    target_link_libraries(stillmark_ffmpeg INTERFACE ${_lean_link})
    # A rebuilt lean FFmpeg configures again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_stillmark_lean_stamp})
    message(STATUS "FFmpeg: lean static build in ${STILLMARK_LEAN_FFMPEG_PREFIX}")
else()
    pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET ${_stillmark_av_modules})
    target_link_libraries(stillmark_ffmpeg INTERFACE PkgConfig::LIBAV)
    message(STATUS "FFmpeg: Debian's shared libraries (no lean build: ${_lean_reason})")
endif()
