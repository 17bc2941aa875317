# The terminal console's helper program, run by platform_test_console_terminal inside tmux.
add_executable(console_demo ${CMAKE_CURRENT_SOURCE_DIR}/platform/console_demo.cpp)
target_link_libraries(console_demo PRIVATE platform_console)
if(TARGET platform_test_console_terminal)
  target_compile_definitions(platform_test_console_terminal PRIVATE VKD_CONSOLE_DEMO="$<TARGET_FILE:console_demo>")
  add_dependencies(platform_test_console_terminal console_demo)
endif()
