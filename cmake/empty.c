/* An empty translation unit: CMake needs one source to declare a library before its folders add theirs. */
