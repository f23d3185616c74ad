# Delay-load import libraries for the system DLLs the Windows build imports
# that are not on Windows' KnownDLLs list. The loader resolves an ordinary
# import before any of our code runs, looking in the executable's folder
# first, so a version.dll put beside updater.exe in Downloads would be
# loaded into it. A delay-loaded DLL is loaded on the first call into it,
# after wWinMain has restricted the search path, through the notify hook in
# platform/win32/SystemLibraries.cpp, which loads it from the system folder.
#
# Each cmake/delayload/<name>.def lists only the functions we call, with
# their 32-bit stdcall argument sizes; a call to a function missing there
# fails the link (the plain import library is deliberately not linked as a
# fallback, which would bring the load-time import back). The 64-bit build
# has no decoration, so the sizes are stripped for it.
#
# torvik_delay_load(<target> <name>...) creates the INTERFACE library
# <target> that links the generated import libraries.
function(torvik_delay_load target)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/delayload)
  file(MAKE_DIRECTORY ${out_dir})
  set(libraries)
  set(keep)
  foreach(name IN LISTS ARGN)
    set(source_def ${PROJECT_SOURCE_DIR}/cmake/delayload/${name}.def)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source_def})
    file(READ ${source_def} text)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      # 32-bit ld drops an import member's code when nothing names its
      # function symbol, and calls through __imp_ (dllimport) do not; the
      # delay-load slot then points at address 0. Naming every function
      # keeps the loading stubs.
      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*@[0-9]+" functions "${text}")
      foreach(function IN LISTS functions)
        list(APPEND keep -Wl,--undefined=_${function})
      endforeach()
    else()
      string(REGEX REPLACE "@[0-9]+" "" text "${text}")
    endif()
    set(def ${out_dir}/${name}.def)
    file(CONFIGURE OUTPUT ${def} CONTENT "${text}" @ONLY)
    set(library ${out_dir}/lib${name}_delay.a)
    # --kill-at: the DLL exports the undecorated names.
    add_custom_command(
      OUTPUT ${library}
      COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${name}.dll --kill-at
              --output-delaylib ${library}
      DEPENDS ${def} ${source_def}
      COMMENT "Delay-load import library for ${name}.dll"
      VERBATIM)
    list(APPEND libraries ${library})
  endforeach()
  add_custom_target(${target}_generate DEPENDS ${libraries})
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE ${libraries})
  target_link_options(${target} INTERFACE ${keep})
  add_dependencies(${target} ${target}_generate)
endfunction()
