/* An empty built-in image: its first byte is 0, so every reader goes to the file. */
char icon_memory_datei[] = {0};

const unsigned long icon_memory_datei_size = sizeof icon_memory_datei;
