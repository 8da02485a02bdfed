// barimage.so: the library's classes come from barimage_core, linked whole
// so that every exported member is in the shared library.
