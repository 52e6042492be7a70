// The launcher of build 1.22.
#include "launcher/launcher.h"

int main(int argc, char** argv) { return LauncherMain("GAME.122", argc, argv); }
