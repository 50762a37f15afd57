#pragma once
// Makes the data exchange part of the program: the synchronisation window
// in the view registry, the CSV commands of the general menu and the
// clean-up of the opening. Called once at program start (and by tests).

void Register_exchange();
