# Puts the page together: page.html with its style and scripts inline,
# the compiled module first.
#   cmake -DDIR=web -DCORE=core.js -DOUT=midibas.html -P assemble.cmake
file(READ ${DIR}/page.html html)
file(READ ${DIR}/page.css style)
file(READ ${CORE} core)
file(READ ${DIR}/page.js script)
foreach(part core script)
  string(FIND "${${part}}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${part} holds </script and cannot go inline")
  endif()
endforeach()
string(REPLACE "/*STYLE*/" "${style}" html "${html}")
string(REPLACE "/*CORE*/" "${core}" html "${html}")
string(REPLACE "/*SCRIPT*/" "${script}" html "${html}")
file(WRITE ${OUT}.part "${html}")
file(RENAME ${OUT}.part ${OUT})
