# cmake -DPROGRAM=PATH -DNAME=NAME -DOUTPUT=FILE -P HelpToMan.cmake: writes the
# manual page of a corvane program from what its --help and --version print.
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NAME} --help exited ${status}")
endif()
execute_process(COMMAND "${PROGRAM}" --version OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NAME} --version exited ${status}")
endif()
string(STRIP "${version}" version)
string(REGEX REPLACE ".* " "" number "${version}")

# The first line is "usage: NAME SYNOPSIS", the first paragraph after it the
# description; the rest is kept as it is, in a no-fill block.
string(REGEX MATCH "^usage: [^\n]*" usage "${help}")
string(REGEX REPLACE "^usage: [^ ]+ ?" "" synopsis "${usage}")
string(REGEX REPLACE "^usage: [^\n]*\n\n" "" body "${help}")
# The NAME line: the description's first sentence or clause, on one line.
string(REGEX MATCH "^[^.:]*" summary "${body}")
string(REGEX REPLACE "\n+" " " summary "${summary}")

# roff: a backslash is \e, a line beginning with '.' or '\'' is protected by \&.
foreach(part synopsis body summary)
  string(REPLACE "\\" "\\e" ${part} "${${part}}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" ${part} "${${part}}")
  string(REPLACE "-" "\\-" ${part} "${${part}}")
endforeach()

file(WRITE "${OUTPUT}" ".TH ${NAME} 1 \"\" \"Corvane ${number}\" \"Corvane\"
.SH NAME
${NAME} \\- ${summary}
.SH SYNOPSIS
.B ${NAME}
${synopsis}
.SH DESCRIPTION
.nf
${body}.fi
")
