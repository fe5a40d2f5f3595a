// The session's side of the policy query: what the policy object asks of a session, filled here.
#pragma once

struct psqServerLink_t;

// The link every session gives its policy object (static; never freed).
const psqServerLink_t *sessPolicyLink();
