#pragma once
// Makes the storm windows part of the program: the registry of views opens
// them through the factory registered here. Called once at program start
// (and by tests), before any storm opens.

void Register_storm_view();
