/* The built-in icon image, generated at build time, and its size for bounded reads. */
#include "icons_image.c"

const unsigned long icon_memory_datei_size = sizeof icon_memory_datei;
