# Every target compiles its sources in batches of sixteen (unity builds), so the
# Qt, Asio and standard-library headers and the templates they instantiate are
# parsed and optimized once per batch instead of once per file. So the files of
# one target must give their file-local helpers (anonymous namespace, static)
# names of their own: two files of a batch that define the same name fail to
# compile, and two overloads of one name in different files would silently
# meet. Test files keep what they define in a namespace named after the file.
# CORVEXA_UNITY=OFF builds everything file by file.
if(CORVEXA_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()
