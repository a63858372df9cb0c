// The firmware's entry, called by the OS with an argument count and vector.
#pragma once

int AppMain(int argc, char** argv);
