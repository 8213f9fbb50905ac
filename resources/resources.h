#ifndef VELTRIX_RESOURCES_RESOURCES_H
#define VELTRIX_RESOURCES_RESOURCES_H

// Registers the compiled-in pictures, style sheets and font (":/image/",
// ":/qss/", ":/font/") and the translations (":/i18n/"). The collection lives in a static library,
// whose automatic initialiser the linker drops; every program and test that reads a resource calls
// this once, before the first read. Calling it again is harmless.
void initVeltrixResources();

#endif
