# Packs the Windows programs and README (as text with CR LF line ends) into
# one zip file.
#   cmake -DREADME=... -DOUT=... -DSTAGE=... -DPROGRAMS="a.exe|b.exe" -P dist.cmake
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(READ ${README} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${STAGE}/README.txt "${text}")
set(names README.txt)
foreach(program ${PROGRAMS})
  file(COPY ${program} DESTINATION ${STAGE})
  get_filename_component(name ${program} NAME)
  list(APPEND names ${name})
endforeach()
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
file(REMOVE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT} --format=zip ${names}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${OUT}")
endif()
