// Keeps the UI library non-empty while the front end is being built.
