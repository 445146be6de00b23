cmake_minimum_required(VERSION 3.25)
# Fails when Klavorant.exe imports a DLL beyond the few Windows DLLs it uses
# (all shipped with Windows): it must run from a bare copy of the executable.
# Fails too when it imports a function Windows 7 lacks: the loader would
# refuse to start it there, so such functions are looked up at run time.
#   cmake -DOBJDUMP=... -DEXE=... -P import_table_check.cmake
set(allowed kernel32.dll user32.dll gdi32.dll advapi32.dll ole32.dll oleaut32.dll wtsapi32.dll shell32.dll msvcrt.dll)
set(newer_than_windows_7 GetDpiForWindow GetDpiForSystem GetSystemMetricsForDpi AdjustWindowRectExForDpi
    SetProcessDpiAwarenessContext SetThreadDpiAwarenessContext EnableNonClientDpiScaling GetDpiForMonitor)
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
if(NOT lines)
    message(FATAL_ERROR "no import table found in ${EXE}")
endif()
foreach(line IN LISTS lines)
    string(REPLACE "DLL Name: " "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST allowed)
        message(FATAL_ERROR "Klavorant.exe imports ${dll}; it may use only ${allowed}")
    endif()
    message(STATUS "imports ${dll}")
endforeach()
foreach(name IN LISTS newer_than_windows_7)
    if(dump MATCHES "[ \t]${name}\n")
        message(FATAL_ERROR "Klavorant.exe imports ${name}, which Windows 7 lacks: look it up with GetProcAddress")
    endif()
endforeach()
