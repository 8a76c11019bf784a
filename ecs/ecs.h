#pragma once
// Everything a plugin, system or observer needs from the framework.

#include "ecs/app.h"
#include "ecs/commands.h"
#include "ecs/condition.h"
#include "ecs/entity.h"
#include "ecs/hierarchy.h"
#include "ecs/local.h"
#include "ecs/messages.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/removed_components.h"
#include "ecs/resource.h"
#include "ecs/schedule.h"
#include "ecs/system.h"
#include "ecs/task_pool.h"
#include "ecs/time.h"
#include "ecs/world.h"
