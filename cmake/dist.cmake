# Packs the Windows programs, README and the documents it links for the
# programs' user (the guide and the rendered man pages, at the same paths
# as in the source, so the links hold), all as text with CR LF line ends,
# and the web page when PAGE names it, into one zip file.
#   cmake -DSOURCE=... -DOUT=... -DSTAGE=... -DPROGRAMS="a.exe|b.exe" [-DPAGE=...] -P dist.cmake
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})

# Copies the text file FROM to STAGE/TO with CR LF line ends.
function(stage_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${STAGE}/${to} "${text}")
endfunction()

stage_text(${SOURCE}/README.md README.txt)
set(names README.txt)
file(GLOB pages RELATIVE ${SOURCE} ${SOURCE}/docs/man/*.md)
foreach(doc docs/guide.md ${pages})
  stage_text(${SOURCE}/${doc} ${doc})
  list(APPEND names ${doc})
endforeach()
foreach(program ${PROGRAMS})
  file(COPY ${program} DESTINATION ${STAGE})
  get_filename_component(name ${program} NAME)
  list(APPEND names ${name})
endforeach()
if(PAGE)
  if(NOT EXISTS ${PAGE})
    message(FATAL_ERROR "the web page ${PAGE} is missing (make web writes it)")
  endif()
  file(COPY ${PAGE} DESTINATION ${STAGE})
  get_filename_component(name ${PAGE} NAME)
  list(APPEND names ${name})
endif()
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
file(REMOVE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT} --format=zip ${names}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${OUT}")
endif()
