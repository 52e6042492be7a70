// The launcher of build 1.20.
#include "launcher/launcher.h"

int main(int argc, char** argv) { return LauncherMain("GAME.120", argc, argv); }
