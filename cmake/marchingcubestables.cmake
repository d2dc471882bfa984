# Writes the marching-cubes case tables of a table file as C++ arrays.
#
#   cmake -DINPUT=tables.txt -DOUTPUT=marchingcubestables.cpp -P marchingcubestables.cmake
#
# The table file holds "#" comment lines, then tables, each opened by a line
# "table NAME D1 [D2 [D3]]" and followed by D1 lines of D2 x D3 signed bytes.
# Every table below must be there with exactly these dimensions; anything else
# stops the build.

set(expected
  "cases 256 2"
  "tiling1 16 3"
  "tiling2 24 6"
  "test3 24"
  "tiling3_1 24 6"
  "tiling3_2 24 12"
  "test4 8"
  "tiling4_1 8 6"
  "tiling4_2 8 18"
  "tiling5 48 9"
  "test6 48 3"
  "tiling6_1_1 48 9"
  "tiling6_2 48 15"
  "test7 16 5"
  "tiling7_1 16 9"
  "tiling7_2 16 3 15"
  "tiling7_3 16 3 27"
  "tiling7_4_1 16 15"
  "tiling7_4_2 16 27"
  "tiling8 6 6"
  "tiling9 8 12"
  "test10 6 3"
  "tiling10_1_1 6 12"
  "tiling10_1_1_ 6 12"
  "tiling10_1_2 6 24"
  "tiling10_2 6 24"
  "tiling10_2_ 6 24"
  "tiling11 12 12"
  "test12 24 4"
  "tiling12_1_1 24 12"
  "tiling12_1_1_ 24 12"
  "tiling12_1_2 24 24"
  "tiling12_2 24 24"
  "tiling12_2_ 24 24"
  "test13 2 7"
  "subconfig13 64"
  "tiling13_1 2 12"
  "tiling13_1_ 2 12"
  "tiling13_2 2 6 18"
  "tiling13_2_ 2 6 18"
  "tiling13_3 2 12 30"
  "tiling13_3_ 2 12 30"
  "tiling13_4 2 4 36"
  "tiling13_5_1 2 4 18"
  "tiling13_5_2 2 4 30"
  "tiling14 12 12")

# Subcase 6.1.2 is not taken from the file: each configuration's run is its
# tiling6_2 run followed by the two triangles spanning the crossings of the face
# named by test6 entry 0, listed here by configuration.
set(faces6
  "1 9 5 10 1 5"   "7 8 3 7 3 11"   "2 3 0 2 0 1"    "0 1 2 0 2 3"
  "0 8 4 9 0 4"    "6 11 2 6 2 10"  "4 7 6 5 4 6"    "4 9 0 8 4 0"
  "3 11 7 3 7 8"   "4 9 0 4 0 8"    "2 10 6 11 2 6"  "3 0 1 3 1 2"
  "1 2 3 1 3 0"    "0 8 4 0 4 9"    "5 4 7 6 5 7"    "5 10 1 9 5 1"
  "3 11 7 8 3 7"   "5 10 1 5 1 9"   "1 9 5 1 5 10"   "6 5 4 7 6 4"
  "6 11 2 10 6 2"  "7 8 3 11 7 3"   "2 10 6 2 6 11"  "7 6 5 4 7 5"
  "5 6 7 5 7 4"    "6 10 2 11 6 2"  "3 8 7 3 7 11"   "2 11 6 2 6 10"
  "4 5 6 4 6 7"    "5 9 1 10 5 1"   "1 10 5 9 1 5"   "7 11 3 7 3 8"
  "1 10 5 1 5 9"   "7 4 5 7 5 6"    "4 8 0 9 4 0"    "3 2 1 0 3 1"
  "1 0 3 2 1 3"    "6 10 2 6 2 11"  "0 9 4 8 0 4"    "7 11 3 8 7 3"
  "0 9 4 0 4 8"    "6 7 4 6 4 5"    "2 11 6 10 2 6"  "4 8 0 4 0 9"
  "2 1 0 3 2 0"    "0 3 2 1 0 2"    "3 8 7 11 3 7"   "5 9 1 5 1 10")

if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "marchingcubestables.cmake needs -DINPUT=... and -DOUTPUT=...")
endif()

file(STRINGS "${INPUT}" lines)
set(current "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  if(line MATCHES "^table ")
    list(POP_FRONT fields keyword current)
    if(DEFINED dims_${current})
      message(FATAL_ERROR "${INPUT}: table ${current} appears twice")
    endif()
    set(dims_${current} ${fields})
    set(rows_${current} "")
    list(APPEND names ${current})
    continue()
  endif()
  if(current STREQUAL "")
    message(FATAL_ERROR "${INPUT}: values before the first table: ${line}")
  endif()
  foreach(v IN LISTS fields)
    if(NOT v MATCHES "^-?[0-9]+$" OR v LESS -128 OR v GREATER 127)
      message(FATAL_ERROR "${INPUT}: table ${current}: not a signed byte: ${v}")
    endif()
  endforeach()
  string(REPLACE ";" ", " row "${fields}")
  list(LENGTH fields n)
  list(APPEND rows_${current} "${n}:${row}")
endforeach()

# Checks a table against its dimensions; sets per_row to the values of one line.
function(check_table name d1 d2 d3)
  if(NOT DEFINED dims_${name})
    message(FATAL_ERROR "${INPUT}: table ${name} is missing")
  endif()
  set(want ${d1})
  if(NOT d2 STREQUAL "")
    list(APPEND want ${d2})
  endif()
  if(NOT d3 STREQUAL "")
    list(APPEND want ${d3})
  endif()
  if(NOT "${dims_${name}}" STREQUAL "${want}")
    string(REPLACE ";" " x " have "${dims_${name}}")
    string(REPLACE ";" " x " want "${want}")
    message(FATAL_ERROR "${INPUT}: table ${name} is ${have}, expected ${want}")
  endif()
  set(per 1)
  if(NOT d2 STREQUAL "")
    math(EXPR per "${per} * ${d2}")
  endif()
  if(NOT d3 STREQUAL "")
    math(EXPR per "${per} * ${d3}")
  endif()
  list(LENGTH rows_${name} count)
  if(NOT count EQUAL d1)
    message(FATAL_ERROR "${INPUT}: table ${name} has ${count} lines, expected ${d1}")
  endif()
  foreach(row IN LISTS rows_${name})
    string(REGEX MATCH "^[0-9]+" n "${row}")
    if(NOT n EQUAL per)
      message(FATAL_ERROR "${INPUT}: a line of table ${name} has ${n} values, expected ${per}")
    endif()
  endforeach()
endfunction()

# The C++ initializer of one line: its values, grouped by the last dimension.
function(line_initializer row d3 out)
  string(REGEX REPLACE "^[0-9]+:" "" values "${row}")
  if(d3 STREQUAL "")
    set(${out} "{${values}}" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE ", " ";" list "${values}")
  set(groups "")
  set(group "")
  set(i 0)
  foreach(v IN LISTS list)
    list(APPEND group ${v})
    math(EXPR i "${i} + 1")
    if(i EQUAL d3)
      string(REPLACE ";" ", " text "${group}")
      list(APPEND groups "{${text}}")
      set(group "")
      set(i 0)
    endif()
  endforeach()
  string(REPLACE ";" ", " text "${groups}")
  set(${out} "{${text}}" PARENT_SCOPE)
endfunction()

set(body "")
foreach(entry IN LISTS expected)
  string(REPLACE " " ";" e "${entry}")
  list(GET e 0 name)
  list(GET e 1 d1)
  list(LENGTH e ne)
  set(d2 "")
  set(d3 "")
  if(ne GREATER 2)
    list(GET e 2 d2)
  endif()
  if(ne GREATER 3)
    list(GET e 3 d3)
  endif()
  check_table(${name} ${d1} "${d2}" "${d3}")
  set(extent "[${d1}]")
  if(NOT d2 STREQUAL "")
    string(APPEND extent "[${d2}]")
  endif()
  if(NOT d3 STREQUAL "")
    string(APPEND extent "[${d3}]")
  endif()
  string(APPEND body "const signed char MarchingCubesTables::${name}${extent} = {\n")
  if(d2 STREQUAL "")
    set(values "")
    foreach(row IN LISTS rows_${name})
      string(REGEX REPLACE "^[0-9]+:" "" v "${row}")
      list(APPEND values "${v}")
    endforeach()
    string(REPLACE ";" ", " text "${values}")
    string(APPEND body "    ${text}};\n\n")
  else()
    foreach(row IN LISTS rows_${name})
      line_initializer("${row}" "${d3}" init)
      string(APPEND body "    ${init},\n")
    endforeach()
    string(APPEND body "};\n\n")
  endif()
  # Subcase 6.1.2 follows the table of its runs.
  if(name STREQUAL "tiling6_2")
    string(APPEND body "const signed char MarchingCubesTables::tiling6_1_2[48][21] = {\n")
    foreach(c RANGE 47)
      list(GET rows_tiling6_2 ${c} row)
      string(REGEX REPLACE "^[0-9]+:" "" v "${row}")
      list(GET faces6 ${c} extra)
      string(REPLACE " " ", " extra "${extra}")
      string(APPEND body "    {${v}, ${extra}},\n")
    endforeach()
    string(APPEND body "};\n\n")
  endif()
endforeach()

get_filename_component(source "${INPUT}" NAME)
set(text "// Generated from ${source} by cmake/marchingcubestables.cmake: do not edit.\n\n")
string(APPEND text "#include \"geometry/marchingcubestables.h\"\n\n${body}")
# Rewrite only on a change, so that an unchanged table file rebuilds nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
