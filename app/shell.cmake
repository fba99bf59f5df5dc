# The shell: start-up, the application object, the main window object, the
# engine holder and the about box. Its window-free logic is the core library.
add_library(vantiro_shell_core STATIC
  shell/EffectCatalogueCheck.cpp
  shell/InstallationFacts.cpp
  shell/LanguageCatalogues.cpp
  shell/StartupArguments.cpp)
target_include_directories(vantiro_shell_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/shell)
target_link_libraries(vantiro_shell_core PUBLIC Qt6::Core Boost::headers PRIVATE vantiro_basekit)

add_library(vantiro_shell STATIC
  shell/AboutOvelaCamera.cpp
  shell/HalvaneInterface.cpp
  shell/OvelaCamera.cpp
  shell/OvelaCameraApp.cpp
  shell/ShellScreens.cpp)
set_target_properties(vantiro_shell PROPERTIES AUTOMOC ON)
target_link_libraries(vantiro_shell
  PUBLIC vantiro_shell_core vantiro_stats_core vantiro_widgets vantiro_settings vantiro_qtpost Halvane Qt6::Widgets
  PRIVATE vantiro_hotkeys vantiro_netpull vantiro_win32 vantiro_basekit vantiro_tracewell vantiro_brosca)
