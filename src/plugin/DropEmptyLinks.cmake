# cmake -DTTL_FILE=<file> -P DropEmptyLinks.cmake
# Removes the statements whose object is the empty IRI reference "<>" (an unset homepage or
# e-mail address): in Turtle it stands for the document itself, which is never what was meant.
if(NOT EXISTS "${TTL_FILE}")
    message(FATAL_ERROR "no such file: ${TTL_FILE}")
endif()
file(READ "${TTL_FILE}" text)
string(REGEX REPLACE "\n[ \t]*foaf:(homepage|mbox) <> ;" "" text "${text}")
file(WRITE "${TTL_FILE}" "${text}")
