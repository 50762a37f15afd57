#pragma once
// Makes the item editor (also the sticky notes) and the tree view part of the
// program: the registry of views opens them through the factories registered
// here. Called once at program start (and by tests), before any view opens.

void Register_notes_views();
