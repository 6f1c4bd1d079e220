# The Debian package, midibas_VERSION_ARCH.deb, by CPack's DEB generator
# (make deb). It holds what make install installs, the programs stripped,
# and what only a package carries: the man pages compressed as Debian
# keeps them, README and the guide, the copyright file, the changelog and the bundled
# tunes as examples. Those are the install component `deb`, left out of
# make install. dpkg-shlibdeps computes Depends from the programs.

find_program(MIDIBAS_GZIP gzip REQUIRED)

# Compressed as Debian compresses: best, with no name or time stamp.
set(deb_dir ${PROJECT_BINARY_DIR}/deb)
function(midibas_deb_gzip source out_var)
  get_filename_component(name ${source} NAME)
  set(out ${deb_dir}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${deb_dir}
    COMMAND sh -c "\"$0\" -9n <\"$1\" >\"$2.tmp\" && mv \"$2.tmp\" \"$2\""
      ${MIDIBAS_GZIP} ${source} ${out}
    DEPENDS ${source}
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

set(deb_man "")
foreach(program midibas midibas-prep midibas-play midibas-tape)
  midibas_deb_gzip(${PROJECT_SOURCE_DIR}/man/${program}.1 page)
  list(APPEND deb_man ${page})
endforeach()
midibas_deb_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
midibas_deb_gzip(${PROJECT_SOURCE_DIR}/README.md readme)
midibas_deb_gzip(${PROJECT_SOURCE_DIR}/docs/guide.md guide)
add_custom_target(deb_files ALL DEPENDS ${deb_man} ${changelog} ${readme} ${guide})

set(doc share/doc/midibas)
install(FILES ${deb_man} DESTINATION share/man/man1 COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${readme} ${guide} ${changelog} ${PROJECT_SOURCE_DIR}/packaging/copyright
  DESTINATION ${doc} COMPONENT deb EXCLUDE_FROM_ALL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${doc}/examples
  COMPONENT deb EXCLUDE_FROM_ALL FILES_MATCHING PATTERN "*.mid")

set(MIDIBAS_MAINTAINER "midibas developers <midibas@example.org>"
  CACHE STRING "The Debian package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME midibas)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# One package of everything make install installs and the `deb` component;
# not the plain man pages.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified deb)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MIDIBAS_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# A short line, then paragraphs of lines under 80 characters; CPack puts
# them in Debian's form.
set(description [=[MIDI tunes to BASIC SOUND programs, their sound and tapes
Four console programs that put music from MIDI files onto a home computer
whose BASIC plays tones with a SOUND statement: midibas-prep takes the
tune from a standard MIDI file, midibas converts it into a BASIC program,
midibas-play renders that program to a WAV file as the machine sounds it,
and midibas-tape writes it as a tape file for emulators and as the tape
sound to play into the machine's cassette input.]=])
if(MIDIBAS_PAGE)
  string(APPEND description "\n\n" [=[The same programs run in one web page, /usr/share/midibas/midibas.html,
which works in a browser with no network.]=])
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")

include(CPack)
