/*
 * Defines the two state objects to which the header's references are bound.
 */
#include "world/scenario_state.h"

ScenarioChoice TheScenarioChoice;
ScenarioState TheScenario;
