#pragma once

// How a search dialog shows itself: a plain pick list, or with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };
