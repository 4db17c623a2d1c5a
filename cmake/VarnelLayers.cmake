# The layers the build enforces (see the top-level CMakeLists.txt).

# Includes a window-free source must never make: window headers of any
# folder, the platform's UI part, and Qt's widget modules.
set(VARNEL_WINDOW_INCLUDE_RE
    "#[ \t]*include[ \t]*[<\"]([a-z_]+/windows/|platform/(ui|grid)/|Qt(Widgets|PrintSupport|Charts|OpenGL)[/>])")

# Fails configuring when one of `sources` includes a window header.
function(varnel_check_window_free library)
  foreach(f ${ARGN})
    file(STRINGS ${f} _bad REGEX "${VARNEL_WINDOW_INCLUDE_RE}")
    if(_bad)
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${f})
      list(GET _bad 0 _first)
      message(FATAL_ERROR "${_rel} belongs to the window-free library `${library}` but includes a window header:\n  ${_first}\n"
                          "Move the code that needs windows into a windows/ folder.")
    endif()
  endforeach()
endfunction()

function(varnel_sources out)
  set(_all)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE _src CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
    list(APPEND _all ${_src})
  endforeach()
  list(FILTER _all EXCLUDE REGEX "/main\\.cpp$")
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# platform (core) and platform_ui.
function(varnel_platform)
  varnel_sources(_core platform/db platform/text platform/zip platform/lunar platform/workbook)
  list(APPEND _core ${CMAKE_SOURCE_DIR}/platform/paths.cpp ${CMAKE_SOURCE_DIR}/platform/paths.h)
  varnel_check_window_free(platform ${_core})
  foreach(f ${_core})
    file(STRINGS ${f} _gui REGEX "#[ \t]*include[ \t]*<(QtGui/)?Q(Color|Font|Image|Pixmap|Painter|Icon|GuiApplication)[>]")
    if(_gui)
      message(FATAL_ERROR "${f} belongs to the platform's core part, which uses Qt Core only:\n  ${_gui}")
    endif()
  endforeach()
  add_library(platform STATIC ${_core})
  target_include_directories(platform PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(platform PUBLIC Qt6::Core
    PkgConfig::SQLITE3 PkgConfig::MINIZIP PkgConfig::ZLIB PkgConfig::XLSXWRITER
    PkgConfig::ICU PkgConfig::SODIUM PkgConfig::LUNAR PkgConfig::OPENCC)

  varnel_sources(_ui platform/grid platform/ui)
  add_library(platform_ui STATIC ${_ui})
  target_link_libraries(platform_ui PUBLIC platform Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Charts Qt6::Network)
endfunction()

# A code folder `name` on top of the folders `below` (their names):
#   name          window-free part: every source of the folder outside windows/
#   name_windows  its windows: the sources under name/windows/
# The folder's tests (tests/name, tests/name/windows) and its place in the
# program follow from the list this keeps (VARNEL_SUBSYSTEMS).
function(varnel_subsystem name)
  set(_below ${ARGN})
  varnel_sources(_all ${name})
  set(_windows ${_all})
  list(FILTER _windows INCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${name}/windows/")
  set(_logic ${_all})
  list(FILTER _logic EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${name}/windows/")
  varnel_check_window_free(${name} ${_logic})

  list(TRANSFORM _below APPEND _windows OUTPUT_VARIABLE _below_windows)
  if(_logic)
    add_library(${name} STATIC ${_logic})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${_below} platform Qt6::Core Qt6::Gui)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${_below} platform Qt6::Core Qt6::Gui)
  endif()
  if(_windows)
    add_library(${name}_windows STATIC ${_windows})
    target_link_libraries(${name}_windows PUBLIC ${name} ${_below_windows} platform_ui)
  else()
    add_library(${name}_windows INTERFACE)
    target_link_libraries(${name}_windows INTERFACE ${name} ${_below_windows} platform_ui)
  endif()
  set_property(GLOBAL APPEND PROPERTY VARNEL_SUBSYSTEMS ${name})
endfunction()
