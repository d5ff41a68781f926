# SPDX-License-Identifier: MIT
# Makes the one-file page: the template with the module (its .wasm already
# inside it, as base64) in place of its placeholder.
# Usage: cmake -DTEMPLATE=page.html -DMODULE=dds_web.js -DOUTPUT=page.html -P inline.cmake
file(READ ${TEMPLATE} page)
file(READ ${MODULE} module)
string(FIND "${module}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${MODULE} holds </script, which would end the page's script early")
endif()
string(REPLACE "/*@DDS_MODULE@*/" "${module}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
