# The main library carries the widget kit and its pictures.
target_link_libraries(vantirodll PRIVATE vantiro_widgets)
