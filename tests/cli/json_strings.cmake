# cmake -DJSON_FILE=<file> -DKEY=<key> -P json_strings.cmake
# Prints the strings of the JSON document's array KEY, one per line, decoded:
# a JSON parser other than the one under test reads kelvane's --json output.
file(READ "${JSON_FILE}" document)
string(JSON length LENGTH "${document}" "${KEY}")
if(length GREATER 0)
  math(EXPR last "${length} - 1")
  foreach(i RANGE ${last})
    string(JSON value GET "${document}" "${KEY}" ${i})
    message(NOTICE "${value}")
  endforeach()
endif()
