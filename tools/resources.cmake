# The program's pictures (splash and window icon) are bitmap files read at
# run time from the source tree; tools/make_splash.py draws them.
target_compile_definitions(vel_frontend PRIVATE VELMORA_RESOURCE_DIR="${CMAKE_SOURCE_DIR}/frontend/resources")
