// QUERY in hvkc: sign-on and dispatch by subcommand, the schedule listing and the credits.
#pragma once

int HvcQueryTop();
int QuerySched();
