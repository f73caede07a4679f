# Writes the identifiers that the installer's fragments use, as WiX
# preprocessor variables, from what the build itself compiles; run as a script:
#   cmake -DOUTPUT=identifiers.wxi -DGUID_FILES=<widl's _i.c files, separated by |>
#         -DPROXY_FILE=<widl's proxy file> -DPROXY_CLSID=<the proxy/stub class, as a C initializer>
#         -DCATEGORIES=<server/Categories.h> -P MakeIdentifiers.cmake
# - every GUID of the _i.c files under widl's own name (IID_IKelvane,
#   CLSID_Kelvane, LIBID_KELVANELib, DIID__IKelvaneDomainEvents);
# - NumMethods_<interface>: the methods of each interface that the proxy/stub
#   DLL serves, as its proxy table counts them (the DLL's registration writes
#   the same number);
# - CLSID_KelvaneProxyStub, the class that the proxy/stub DLL is built with;
# - each CATID_ of the component categories' header.
# A file that yields none of its kind, or a name given twice, stops the build:
# the fragments never see a half-made list.
cmake_minimum_required(VERSION 3.20)
foreach(var OUTPUT GUID_FILES PROXY_FILE PROXY_CLSID CATEGORIES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MakeIdentifiers.cmake: -D${var}=... is missing")
  endif()
endforeach()

set(defines "")
set(names "")
macro(add_define name value)
  if("${name}" IN_LIST names)
    message(FATAL_ERROR "MakeIdentifiers.cmake: ${name} is defined twice")
  endif()
  list(APPEND names ${name})
  string(APPEND defines "  <?define ${name} = ${value}?>\n")
endmacro()

# hex_field(OUT HEX DIGITS): the hex number HEX (0x...) in upper case, padded
# to DIGITS digits, as the registry writes a GUID's fields.
function(hex_field out hex digits)
  string(REGEX REPLACE "^0[xX]" "" hex "${hex}")
  string(TOUPPER "${hex}" hex)
  string(LENGTH "${hex}" length)
  if(length GREATER digits)
    message(FATAL_ERROR "MakeIdentifiers.cmake: 0x${hex} does not fit ${digits} digits")
  endif()
  while(length LESS digits)
    string(PREPEND hex 0)
    math(EXPR length "${length} + 1")
  endwhile()
  set(${out} ${hex} PARENT_SCOPE)
endfunction()

# braced_guid(OUT FIELDS): the GUID whose 11 numbers are FIELDS (a list), in
# the registry's form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
function(braced_guid out fields)
  list(LENGTH fields count)
  if(NOT count EQUAL 11)
    message(FATAL_ERROR "MakeIdentifiers.cmake: a GUID of ${count} numbers: ${fields}")
  endif()
  set(digits 8 4 4 2 2 2 2 2 2 2 2)
  set(text "")
  foreach(i RANGE 10)
    list(GET fields ${i} field)
    list(GET digits ${i} width)
    hex_field(field ${field} ${width})
    if(i EQUAL 1 OR i EQUAL 2 OR i EQUAL 3 OR i EQUAL 5)
      string(APPEND text "-")
    endif()
    string(APPEND text ${field})
  endforeach()
  set(${out} "{${text}}" PARENT_SCOPE)
endfunction()

# The 11 numbers of a C initializer {0x..., 0x..., 0x..., {0x.., ...}}.
function(initializer_fields out initializer)
  string(REGEX MATCHALL "0[xX][0-9A-Fa-f]+" fields "${initializer}")
  set(${out} "${fields}" PARENT_SCOPE)
endfunction()

set(hex "0x[0-9a-fA-F]+")
string(REPLACE "|" ";" guid_files "${GUID_FILES}")
foreach(file IN LISTS guid_files)
  file(STRINGS ${file} lines REGEX "^MIDL_DEFINE_GUID\\(")
  if(lines STREQUAL "")
    message(FATAL_ERROR "MakeIdentifiers.cmake: no GUID in ${file}")
  endif()
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^MIDL_DEFINE_GUID\\([A-Z]+, *([A-Za-z0-9_]+), *(.*)\\);$")
      message(FATAL_ERROR "MakeIdentifiers.cmake: unexpected line in ${file}: ${line}")
    endif()
    set(name ${CMAKE_MATCH_1})
    initializer_fields(fields "${CMAKE_MATCH_2}")
    braced_guid(guid "${fields}")
    add_define(${name} ${guid})
  endforeach()
endforeach()

file(STRINGS ${PROXY_FILE} tables REGEX "CINTERFACE_PROXY_VTABLE\\([0-9]+\\) _[A-Za-z0-9_]+ProxyVtbl")
if(tables STREQUAL "")
  message(FATAL_ERROR "MakeIdentifiers.cmake: no proxy table in ${PROXY_FILE}")
endif()
foreach(line IN LISTS tables)
  string(REGEX MATCH "CINTERFACE_PROXY_VTABLE\\(([0-9]+)\\) _([A-Za-z0-9_]+)ProxyVtbl" found "${line}")
  add_define(NumMethods_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
endforeach()

initializer_fields(fields "${PROXY_CLSID}")
braced_guid(guid "${fields}")
add_define(CLSID_KelvaneProxyStub ${guid})

file(READ ${CATEGORIES} text)
string(REGEX MATCHALL "CATID_[A-Za-z0-9_]+ *= *{[^}]*{[^}]*}}" categories "${text}")
if(categories STREQUAL "")
  message(FATAL_ERROR "MakeIdentifiers.cmake: no CATID_ in ${CATEGORIES}")
endif()
foreach(category IN LISTS categories)
  string(REGEX MATCH "^(CATID_[A-Za-z0-9_]+) *= *(.*)$" found "${category}")
  set(name ${CMAKE_MATCH_1})
  initializer_fields(fields "${CMAKE_MATCH_2}")
  braced_guid(guid "${fields}")
  add_define(${name} ${guid})
endforeach()

# A stopped build leaves the old file or none, never a part.
set(content "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<!-- Made by installer/MakeIdentifiers.cmake from widl's output, the proxy/stub\n"
            "     class and the component categories' header: do not edit. -->\n"
            "<Include>\n${defines}</Include>\n")
string(JOIN "" content ${content})
file(WRITE ${OUTPUT}.partial "${content}")
file(RENAME ${OUTPUT}.partial ${OUTPUT})
