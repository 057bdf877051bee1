// A header private to the made-up platform.
