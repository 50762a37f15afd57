#pragma once
// Makes the table windows part of the program: the registry of views opens
// them through the factory registered here. Called once at program start (and
// by tests), before any table opens.

void Register_table_view();
