#pragma once
// Makes the tag maps part of the program: the registry of views opens them
// through the factory registered here. Called once at program start (and by
// tests), before any map opens.

void Register_tag_map_view();
