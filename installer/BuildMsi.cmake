# Builds an MSI package from the shipped binaries; run as a script:
#   cmake -DOUTPUT=kelvane-1.0.0.msi -DVERSION=1.0.0 -DEPOCH=<seconds> -DWIXL=wixl
#         -DSTAGE=<scratch folder> -DBINARIES=<a file: one binary's path a line>
#         -DSOURCES=<the WiX sources, separated by |>
#         -DTAVSIM_DATA=<the simulator's data folder> -DBASH=<bash>
#         -DMSIINFO=msiinfo -DMSIBUILD=msibuild
#         [-DARCH=x64 -DBINARIES64=<a file: one 64-bit binary's path a line>]
#         -P BuildMsi.cmake
# ARCH is x86 (the default), the package for 32-bit Windows, or x64, the one
# for 64-bit Windows, whose 64-bit binaries are staged in x64/.
# The same inputs give the same bytes: the files are staged with the time
# EPOCH (the cabinet keeps file times), the product code follows from the
# version and the package code from the version and every input's hash, and
# stamp-msi.sh replaces what wixl makes up (a random package code, the time
# of the build) with those.
cmake_minimum_required(VERSION 3.20)
if(NOT DEFINED ARCH)
  set(ARCH x86)
endif()
set(required OUTPUT VERSION EPOCH WIXL STAGE BINARIES SOURCES TAVSIM_DATA MSIINFO MSIBUILD)
if(ARCH STREQUAL "x64")
  list(APPEND required BINARIES64)
elseif(NOT ARCH STREQUAL "x86")
  message(FATAL_ERROR "BuildMsi.cmake: ARCH is x86 or x64, not ${ARCH}")
endif()
foreach(var IN LISTS required)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuildMsi.cmake: -D${var}=... is missing")
  endif()
endforeach()
set(here ${CMAKE_CURRENT_LIST_DIR})
set(upgrade_code 0DC8C4B2-A721-4F05-B087-98F320F4E48C)
file(STRINGS ${BINARIES} binaries)
string(REPLACE "|" ";" sources "${SOURCES}")
set(wxs_names "")
foreach(file IN LISTS sources)  # the .wxi files are included by the .wxs ones
  get_filename_component(name ${file} NAME)
  if(name MATCHES "\\.wxs$")
    list(APPEND wxs_names ${name})
  endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
# wixl finds files by paths relative to the folder it runs in: the stage.
file(COPY ${binaries} ${sources} DESTINATION ${STAGE})
file(COPY ${TAVSIM_DATA}/ DESTINATION ${STAGE}/tavsim-data)
if(ARCH STREQUAL "x64")
  file(STRINGS ${BINARIES64} binaries64)
  file(COPY ${binaries64} DESTINATION ${STAGE}/x64)
endif()

# The demo data as a fragment: a folder per directory, a component per file,
# whose GUID follows from the file's place so that it stays across versions.
file(GLOB_RECURSE data_files LIST_DIRECTORIES false RELATIVE ${STAGE}/tavsim-data
     ${STAGE}/tavsim-data/*)
list(SORT data_files)
set(directories "")
set(components "")
set(refs "")
set(known_dirs "")
foreach(file IN LISTS data_files)
  get_filename_component(dir ${file} DIRECTORY)
  set(parent TavsimDataDir)
  set(path "")
  string(REPLACE "/" ";" parts "${dir}")
  foreach(part IN LISTS parts)
    if(path STREQUAL "")
      set(path ${part})
    else()
      set(path ${path}/${part})
    endif()
    string(SHA1 id "dir ${path}")
    string(SUBSTRING ${id} 0 16 id)
    if(NOT path IN_LIST known_dirs)
      list(APPEND known_dirs ${path})
      string(APPEND directories
        "    <DirectoryRef Id=\"${parent}\"><Directory Id=\"Data_${id}\" Name=\"${part}\"/></DirectoryRef>\n")
    endif()
    set(parent Data_${id})
  endforeach()
  get_filename_component(name ${file} NAME)
  string(SHA1 id "file ${file}")
  string(SUBSTRING ${id} 0 16 id)
  string(UUID guid NAMESPACE ${upgrade_code} NAME "tavsim-data/${file}" TYPE SHA1 UPPER)
  string(APPEND components
    "    <DirectoryRef Id=\"${parent}\">\n"
    "      <Component Id=\"Data_${id}\" Guid=\"{${guid}}\">\n"
    "        <File Id=\"Data_${id}\" Name=\"${name}\" Source=\"tavsim-data/${file}\" KeyPath=\"yes\"/>\n"
    "      </Component>\n"
    "    </DirectoryRef>\n")
  string(APPEND refs "      <ComponentRef Id=\"Data_${id}\"/>\n")
endforeach()
if(data_files STREQUAL "")
  message(FATAL_ERROR "BuildMsi.cmake: no demo data in ${TAVSIM_DATA}")
endif()
set(data_wxs ${STAGE}/demo-data.wxs)
file(WRITE ${data_wxs}
  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
  "<!-- Made by BuildMsi.cmake from the simulator's data folder. -->\n"
  "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n  <Fragment>\n"
  "${directories}${components}"
  "    <ComponentGroup Id=\"DemoData\">\n${refs}    </ComponentGroup>\n"
  "  </Fragment>\n</Wix>\n")

file(GLOB_RECURSE staged LIST_DIRECTORIES true ${STAGE}/*)
execute_process(COMMAND touch -h -d @${EPOCH} ${STAGE} ${staged} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "BuildMsi.cmake: could not set the staged files' time")
endif()

# The stage holds every input: the binaries, the data and the WiX sources.
set(inputs "")
file(GLOB_RECURSE staged_files LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
list(SORT staged_files)
foreach(file IN LISTS staged_files)
  file(SHA256 ${STAGE}/${file} hash)
  string(APPEND inputs " ${file}=${hash}")
endforeach()
# The 32-bit package keeps the codes it always had; the x64 one has its own.
set(flavour "")
if(ARCH STREQUAL "x64")
  set(flavour "x64 ")
endif()
string(UUID product_code NAMESPACE ${upgrade_code} NAME "product ${flavour}${VERSION}" TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${upgrade_code} NAME "package ${flavour}${VERSION}${inputs}" TYPE SHA1 UPPER)

# wixl drops a feature's Absent="disallow": the features that say it are
# found in the sources and get the attribute in the built Feature table.
set(disallow_absent "")
foreach(file IN LISTS wxs_names)
  file(READ ${STAGE}/${file} text)
  string(REGEX MATCHALL "<Feature Id=\"[A-Za-z0-9_]+\"[^>]*Absent=\"disallow\"" found "${text}")
  foreach(feature IN LISTS found)
    string(REGEX REPLACE "^<Feature Id=\"([A-Za-z0-9_]+)\".*" "\\1" feature "${feature}")
    list(APPEND disallow_absent ${feature})
  endforeach()
endforeach()

# The package takes its place only once stamped: a build stopped half-way
# leaves none.
set(partial ${OUTPUT}.partial)
file(REMOVE ${OUTPUT} ${partial})
execute_process(
  COMMAND ${WIXL} -a ${ARCH} -D Arch=${ARCH} -D Version=${VERSION} -D ProductCode={${product_code}}
          -o ${partial} ${wxs_names} demo-data.wxs
  WORKING_DIRECTORY ${STAGE}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${partial})
  message(FATAL_ERROR "BuildMsi.cmake: wixl failed")
endif()
execute_process(COMMAND ${BASH} ${here}/disallow-absent.sh ${MSIINFO} ${MSIBUILD} ${partial} ${disallow_absent}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${partial})
  message(FATAL_ERROR "BuildMsi.cmake: the features' attributes could not be set")
endif()
execute_process(COMMAND ${BASH} ${here}/stamp-msi.sh ${partial} {${package_code}} ${EPOCH}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${partial})
  message(FATAL_ERROR "BuildMsi.cmake: the package could not be stamped")
endif()
file(RENAME ${partial} ${OUTPUT})
