// The translation unit that builds the tree's shared precompiled header (see Moorline.cmake).
