#pragma once
// Wires the program's parts together: the start-up's hooks (implemented
// here, where the parts they reach meet), the main window's services, the
// commands of the menus, the texts, tips and help, and every kind of view
// window with its opener. The program calls it once before the start-up;
// tests call it to see the program as it runs.

void Wire_the_program();
