# Fails when a library the pipeline loads and unloads at run time registers
# destructors of thread storage (a thread_local of a type with a destructor):
# those outlive the library after it is unloaded, and the leak checker's
# pass at exit then fails. Run as: cmake -DNM=<nm> -DLIBRARIES=<a;b> -P <this>.
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${NM} -D --undefined-only ${library} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read the symbols of ${library}")
  endif()
  if(symbols MATCHES "__cxa_thread_atexit")
    message(FATAL_ERROR "${library} registers destructors of thread storage")
  endif()
  message(STATUS "${library}: no destructors of thread storage")
endforeach()
