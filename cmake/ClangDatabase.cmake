# cmake -DIN=DB -DOUT=DB -DDROP=FLAG|FLAG... -P ClangDatabase.cmake
# Copies the compilation database IN to OUT without the flags named in DROP,
# which clang tools do not know.
file(READ "${IN}" _database)
string(REPLACE "|" ";" _drop "${DROP}")
foreach(_flag IN LISTS _drop)
  string(REPLACE " ${_flag}" "" _database "${_database}")
endforeach()
file(WRITE "${OUT}" "${_database}")
